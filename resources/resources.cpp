#include "resources/resources.h"

#include <iterator>

#include "resources/dialogs.h"
#include "resources/icon.h"
#include "resources/kezdlg.h"

namespace {

constexpr platform::DialogResource kDialogs[] = {
    {kSetupDialog, &kSetupTemplate},         {kFormatsDialog, &kFormatsTemplate},
    {kVariablesDialog, &kVariablesTemplate}, {kMonthNamesDialog, &kMonthNamesTemplate},
    {kDayNamesDialog, &kDayNamesTemplate},   {kColorsDialog, &kColorsTemplate},
    {kAlarmDialog, &kAlarmTemplate},         {kCalendarDialog, &kCalendarTemplate},
    {kHolidaysDialog, &kHolidaysTemplate},
};

// The program has one icon, so the table points at it as a list of one.
constexpr platform::ResourceTable kResources = {&kDevezarIcon, 1, kDialogs, static_cast<int>(std::size(kDialogs))};

}  // namespace

const platform::ResourceTable& ProgramResources() { return kResources; }

void InstallProgramResources() { platform::SetResourceTable(&kResources); }
