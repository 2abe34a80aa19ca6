// place_stub: puts the MS-DOS launcher in front of a Windows executable as its
// MS-DOS part. The linkers we build with cannot take a custom MS-DOS part, so
// this runs after the link:
//
//   place_stub LAUNCHER.EXE PROGRAM.EXE OUTPUT.EXE
//
// The output is the launcher's load module, then the program's PE headers at
// the next 8-byte boundary (the word at 3Ch of the launcher names them), then
// the program's sections. When the headers grow past SizeOfHeaders, it grows to
// the next multiple of FileAlignment and every file offset behind it moves by
// the same amount: the sections' raw data, relocations and line numbers, the
// symbol table, the certificate table and the debug directory's data. The PE
// checksum is computed anew. Whatever cannot be done safely (a file that is not
// PE, headers that would reach the first section's address) is refused with a
// message and exit code 1; the output is then not written.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLfanewOffset = 0x3C;
constexpr uint32_t kCoffHeaderSize = 20;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr int kCertificateDirectory = 4;
constexpr int kDebugDirectory = 6;
constexpr uint32_t kDebugEntrySize = 28;

struct Failure {
    std::string message;
};

uint32_t Read16(const Bytes& file, uint32_t at) {
    if (at + 2 > file.size()) throw Failure{"the file ends inside its headers"};
    return file[at] | file[at + 1] << 8;
}

uint32_t Read32(const Bytes& file, uint32_t at) {
    if (at + 4 > file.size()) throw Failure{"the file ends inside its headers"};
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

void Write32(Bytes& file, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Where the parts of a PE file's headers are.
struct PeLayout {
    uint32_t signature = 0;  // "PE\0\0"
    uint32_t coff = 0;       // the COFF file header
    uint32_t optional = 0;   // the optional header
    uint32_t sections = 0;   // the section table
    uint32_t sectionCount = 0;
    uint32_t headersEnd = 0;  // just after the section table
    uint32_t sizeOfHeaders = 0;
    uint32_t fileAlignment = 0;
    uint32_t checksum = 0;     // offset of the CheckSum field
    uint32_t directories = 0;  // the data directories
    uint32_t directoryCount = 0;
};

PeLayout ReadLayout(const Bytes& file) {
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') throw Failure{"not an MZ executable"};
    PeLayout pe;
    pe.signature = Read32(file, kLfanewOffset);
    if (Read32(file, pe.signature) != 0x00004550) throw Failure{"no PE header"};
    pe.coff = pe.signature + 4;
    pe.sectionCount = Read16(file, pe.coff + 2);
    uint32_t optionalSize = Read16(file, pe.coff + 16);
    pe.optional = pe.coff + kCoffHeaderSize;
    uint32_t magic = Read16(file, pe.optional);
    if (magic != 0x10B && magic != 0x20B) throw Failure{"an unknown optional header"};
    bool plus = magic == 0x20B;
    pe.fileAlignment = Read32(file, pe.optional + 36);
    pe.sizeOfHeaders = Read32(file, pe.optional + 60);
    pe.checksum = pe.optional + 64;
    pe.directoryCount = Read32(file, pe.optional + (plus ? 108 : 92));
    pe.directories = pe.optional + (plus ? 112 : 96);
    if (pe.directories + 8 * pe.directoryCount > pe.optional + optionalSize) throw Failure{"a broken optional header"};
    pe.sections = pe.optional + optionalSize;
    pe.headersEnd = pe.sections + kSectionHeaderSize * pe.sectionCount;
    if (pe.fileAlignment == 0 || (pe.fileAlignment & (pe.fileAlignment - 1)) != 0)
        throw Failure{"a file alignment that is not a power of two"};
    if (pe.headersEnd > pe.sizeOfHeaders || pe.sizeOfHeaders > file.size())
        throw Failure{"headers that do not fit SizeOfHeaders"};
    return pe;
}

// The launcher's load module as MS-DOS reads it: the header's page count and
// the bytes used in the last page.
Bytes LoadModule(const Bytes& stub) {
    if (stub.size() < 64 || stub[0] != 'M' || stub[1] != 'Z') throw Failure{"the launcher is not an MZ executable"};
    uint32_t lastPage = Read16(stub, 2);
    uint32_t pages = Read16(stub, 4);
    uint32_t size = pages * 512 - (lastPage != 0 ? 512 - lastPage : 0);
    if (pages == 0 || size > stub.size()) throw Failure{"the launcher's header does not match its size"};
    if (Read16(stub, 0x18) < 0x40) throw Failure{"the launcher's relocation table is not at 40h or later"};
    return Bytes(stub.begin(), stub.begin() + size);
}

uint32_t FirstSectionAddress(const Bytes& file, const PeLayout& pe) {
    uint32_t lowest = UINT32_MAX;
    for (uint32_t i = 0; i < pe.sectionCount; ++i) {
        uint32_t address = Read32(file, pe.sections + i * kSectionHeaderSize + 12);
        if (address < lowest) lowest = address;
    }
    return lowest;
}

// The file offset of a relative virtual address, through the section table.
bool FileOffsetOf(const Bytes& file, const PeLayout& pe, uint32_t rva, uint32_t* offset) {
    for (uint32_t i = 0; i < pe.sectionCount; ++i) {
        uint32_t header = pe.sections + i * kSectionHeaderSize;
        uint32_t address = Read32(file, header + 12);
        uint32_t rawSize = Read32(file, header + 16);
        uint32_t raw = Read32(file, header + 20);
        if (rva >= address && rva - address < rawSize) {
            *offset = raw + (rva - address);
            return true;
        }
    }
    return false;
}

void ShiftField(Bytes& file, uint32_t at, uint32_t shift) {
    uint32_t value = Read32(file, at);
    if (value != 0) Write32(file, at, value + shift);
}

// Moves every file offset behind the headers by `shift`. Offsets are read
// from `file` as it is after the move of its body, so the debug directory is
// found at its new place.
void ShiftOffsets(Bytes& file, const PeLayout& pe, uint32_t shift) {
    for (uint32_t i = 0; i < pe.sectionCount; ++i) {
        uint32_t header = pe.sections + i * kSectionHeaderSize;
        ShiftField(file, header + 20, shift);  // raw data
        ShiftField(file, header + 24, shift);  // relocations
        ShiftField(file, header + 28, shift);  // line numbers
    }
    ShiftField(file, pe.coff + 8, shift);  // the symbol table
    if (pe.directoryCount > kCertificateDirectory)
        ShiftField(file, pe.directories + 8 * kCertificateDirectory, shift);  // a file offset, not an address
    if (pe.directoryCount <= kDebugDirectory) return;
    uint32_t rva = Read32(file, pe.directories + 8 * kDebugDirectory);
    uint32_t size = Read32(file, pe.directories + 8 * kDebugDirectory + 4);
    uint32_t entries = 0;
    if (rva == 0 || !FileOffsetOf(file, pe, rva, &entries)) return;
    for (uint32_t entry = entries; entry + kDebugEntrySize <= entries + size; entry += kDebugEntrySize)
        ShiftField(file, entry + 24, shift);
}

// The PE checksum: the file as 16-bit words summed with the carries folded
// back in, the CheckSum field itself counted as zero, plus the file's length.
uint32_t Checksum(const Bytes& file, uint32_t checksumField) {
    uint64_t sum = 0;
    for (uint32_t at = 0; at < file.size(); at += 2) {
        if (at == checksumField || at == checksumField + 2) continue;
        uint32_t word = file[at] | (at + 1 < file.size() ? file[at + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + file.size());
}

Bytes Place(const Bytes& stub, const Bytes& program) {
    PeLayout pe = ReadLayout(program);
    Bytes module = LoadModule(stub);
    uint32_t newSignature = AlignUp(static_cast<uint32_t>(module.size()), 8);
    uint32_t headersLength = pe.headersEnd - pe.signature;
    uint32_t newSizeOfHeaders = AlignUp(newSignature + headersLength, pe.fileAlignment);
    if (newSizeOfHeaders < pe.sizeOfHeaders) newSizeOfHeaders = pe.sizeOfHeaders;
    if (newSizeOfHeaders > FirstSectionAddress(program, pe))
        throw Failure{"the launcher is too large: the headers would reach the first section"};
    uint32_t shift = newSizeOfHeaders - pe.sizeOfHeaders;

    Bytes out(newSizeOfHeaders, 0);
    std::memcpy(out.data(), module.data(), module.size());
    std::memcpy(out.data() + newSignature, program.data() + pe.signature, headersLength);
    out.insert(out.end(), program.begin() + pe.sizeOfHeaders, program.end());
    Write32(out, kLfanewOffset, newSignature);
    Write32(out, newSignature + (pe.optional - pe.signature) + 60, newSizeOfHeaders);

    PeLayout moved = ReadLayout(out);
    ShiftOffsets(out, moved, shift);
    Write32(out, moved.checksum, Checksum(out, moved.checksum));
    return out;
}

bool ReadFile(const char* path, Bytes* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool WriteFile(const char* path, const Bytes& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: place_stub LAUNCHER.EXE PROGRAM.EXE OUTPUT.EXE\n");
        return 2;
    }
    Bytes stub, program;
    for (int i = 1; i <= 2; ++i) {
        if (ReadFile(argv[i], i == 1 ? &stub : &program)) continue;
        std::fprintf(stderr, "place_stub: cannot read %s\n", argv[i]);
        return 1;
    }
    try {
        if (!WriteFile(argv[3], Place(stub, program))) {
            std::fprintf(stderr, "place_stub: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "place_stub: %s: %s\n", argv[2], failure.message.c_str());
        return 1;
    }
    return 0;
}
