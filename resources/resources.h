// The clock's resources as one table for the platform: the dialog templates
// by number. InstallProgramResources hands it over at start-up, before the
// first DialogBox.
#pragma once

#include "platform/resources.h"

const platform::ResourceTable& ProgramResources();
void InstallProgramResources();
