// The month and day names: user data read from the settings file, so the
// clock speaks whatever language the user has set.
#pragma once

// Reads "Months" 1-12 and "Days" 1-7 into the name tables; a missing key or
// an empty value keeps the name that is there.
void LoadNames();
