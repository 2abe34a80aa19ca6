// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// Owns its folder from construction to destruction. Copying is barred because the first copy
// destroyed would delete the folder while the other still used it.
class TempFolder {
public:
    TempFolder() {
#ifdef _WIN32
        // No mkdtemp here: a name of our own, tried until one is free.
        static unsigned counter = 0;
        std::error_code error;
        // create_directory returns false both for a name already taken and for an error, so the
        // counter's limit ends the loop where no folder can be made.
        do {
            path_ = (std::filesystem::temp_directory_path() /
                     ("devezar-test-" + std::to_string(_getpid()) + "-" + std::to_string(++counter)))
                        .string();
        } while (!std::filesystem::create_directory(path_, error) && counter < 10000);
#else
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "devezar-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
#endif
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& contents) const {
        // The stream closes at the end of the statement, so the contents are written out on
        // return. Binary mode keeps Windows from turning \n into \r\n.
        std::ofstream(File(name), std::ios::binary) << contents;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

}  // namespace testing_support
