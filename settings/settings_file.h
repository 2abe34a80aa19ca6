// The names of the settings file and its sections. Every profile call names
// the file by its bare name; where it lies is the profile service's business.
#pragma once

constexpr const char* kSettingsFile = "devezar.ini";
constexpr const char* kMainSection = "KEZ-Time";
constexpr const char* kFormatSection = "Format7";
constexpr const char* kMonthsSection = "Months";
constexpr const char* kDaysSection = "Days";
constexpr const char* kHolidaysSection = "Holidays";
