// The names the program told the platform at start-up.
#include <cstdlib>
#include <string>

#include "platform/program_names.h"

namespace platform {
namespace {

struct Names {
    std::string folder;
    std::string variablePrefix;
};

// Built on the first call, so the names exist even if another static initializer asks for them.
Names& TheNames() {
    static Names names;
    return names;
}

}  // namespace

void SetProgramNames(const ProgramNames& names) {
    TheNames().folder = names.folder != nullptr ? names.folder : "";
    TheNames().variablePrefix = names.variablePrefix != nullptr ? names.variablePrefix : "";
}

// The pointer holds only until SetProgramNames next changes the folder.
const char* ProgramFolderName() { return TheNames().folder.c_str(); }

bool ProgramVariableName(const char* suffix, char* name, size_t size) {
    const std::string& prefix = TheNames().variablePrefix;
    std::string full = prefix + suffix;
    // Equality fails too, as the terminator needs a byte: a 64-byte buffer takes 63 characters. On
    // failure the buffer is left as it was.
    if (prefix.empty() || full.size() >= size) return false;
    full.copy(name, full.size());
    name[full.size()] = '\0';
    return true;
}

const char* ProgramVariable(const char* suffix) {
    char name[64];
    if (!ProgramVariableName(suffix, name, sizeof name)) return nullptr;
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace platform
