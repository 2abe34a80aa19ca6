#include "resources/resources.h"

#include <iterator>

#include "resources/dialogs.h"
#include "resources/kezdlg.h"

namespace {

constexpr platform::DialogResource kDialogs[] = {
    {kSetupDialog, &kSetupTemplate},
    {kFormatsDialog, &kFormatsTemplate},
    {kVariablesDialog, &kVariablesTemplate},
    {kMonthNamesDialog, &kMonthNamesTemplate},
    {kDayNamesDialog, &kDayNamesTemplate},
    {kColorsDialog, &kColorsTemplate},
    {kAlarmDialog, &kAlarmTemplate},
    {kCalendarDialog, &kCalendarTemplate},
    {kHolidaysDialog, &kHolidaysTemplate},
};

// The DEVEZAR icon joins the table later; until then it holds no icons.
constexpr platform::ResourceTable kResources = {nullptr, 0, kDialogs, static_cast<int>(std::size(kDialogs))};

}  // namespace

const platform::ResourceTable& ProgramResources() { return kResources; }

void InstallProgramResources() { platform::SetResourceTable(&kResources); }
