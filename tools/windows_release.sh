#!/bin/sh
# Makes the Windows release: devezar.exe built for Release with mingw-w64,
# stripped before the MS-DOS launcher is put in front, and zipped with its
# short text file and the licences as build-win64-release/devezar-VERSION-win64.zip.
# Needs the packages of sh setup.sh test (mingw-w64, nasm, Wine for drawing
# the icon); FreeType's source is fetched on first use.
#   sh tools/windows_release.sh
set -e
cd "$(dirname "$0")/.."
freetype=$(sh tools/freetype_source.sh)
# -Os rather than Release's -O3: a clock's tick asks little of the
# processor, and GCC 12's -O3 reports a false overlap (-Wrestrict) inside
# std::string's operator+.
flags="-Os -DNDEBUG"
cmake -S . -B build-win64-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DCMAKE_C_FLAGS_RELEASE="$flags" \
    -DDEVEZAR_TESTS=OFF -DDEVEZAR_WERROR=ON \
    -DDEVEZAR_FREETYPE_SOURCE="$freetype" >/dev/null
cmake --build build-win64-release -j"$(nproc)" --target devezar
(cd build-win64-release && rm -f devezar-*-win64.zip && cpack -G ZIP >/dev/null)
if [ -s build-win64-release/.wineprefix ]; then
    WINEPREFIX=$(cat build-win64-release/.wineprefix) wineserver -k 2>/dev/null || true
fi
ls -l build-win64-release/devezar-*-win64.zip
