#!/bin/sh
# Installs what is missing, builds, and then runs the clock or every test.
#   sh setup.sh run     build and start devezar
#   sh setup.sh test    build and run all tests, with the Windows build's
#                       under Wine
# Works as root or as a user with sudo, on Debian and its derivatives.
set -e
cd "$(dirname "$0")"

# What the clock needs to build and run (Xlib for the X11 display,
# libwayland, its protocols and xkbcommon for the Wayland one).
RUN_PACKAGES="cmake g++ make pkg-config libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core fonts-liberation fonts-wqy-zenhei fonts-noto-color-emoji libx11-dev libx11-xcb-dev libxext-dev libwayland-dev wayland-protocols libxkbcommon-dev"

# What the tests need besides: the test and benchmark libraries, the MS-DOS
# launcher's assembler and DOSBox, the X tools of the end-to-end tests, the
# Windows build with Wine, the style tools.
TEST_PACKAGES="libgtest-dev libbenchmark-dev libxfixes-dev nasm dosbox xvfb xdotool openbox i3-wm imagemagick x11-apps x11-utils x11-xkb-utils python3 man-db faketime strace valgrind g++-mingw-w64-x86-64 wine64 dpkg-dev clang-format clang-tidy"

# The end-to-end tests' other window managers, without the desktops they
# recommend; sway with grim's pictures and wtype's keys for the Wayland
# display.
WINDOW_MANAGERS="kwin-x11 breeze plasma-workspace plasma-desktop mutter weston xwayland xfwm4 xfconf fluxbox icewm jwm fvwm awesome herbstluftwm bspwm dwm xmonad metacity marco mate-settings-daemon-common tint2 xfce4-panel lxqt-panel sway grim wtype x11-xserver-utils"

# sway refuses to run as root: a root run of the tests starts it as this
# user, made here when missing.
E2E_USER="devezar-e2e"

install_packages() {
    missing=""
    for package in $1; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $package"
    done
    [ -z "$missing" ] && return 0
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $2 $missing
}

# The clock alone, or with its tests, benchmarks and launcher (ON). The
# test build treats every warning as an error, as CI's does; a run's build
# keeps whatever the folder's CMake cache says.
build() {
    werror=""
    [ "$1" = ON ] && werror="-DDEVEZAR_WERROR=ON"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVEZAR_TESTS="$1" -DDEVEZAR_BENCHMARKS="$1" \
        -DDEVEZAR_DOSLAUNCH="$1" $werror >/dev/null
    cmake --build build -j"$(nproc)"
}

# devezar.exe and its tests, cross-built with mingw-w64 against FreeType
# built from Debian's source package (tools/freetype_source.sh fetches it).
build_windows() {
    freetype=$(sh tools/freetype_source.sh)
    cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVEZAR_WERROR=ON -DDEVEZAR_FREETYPE_SOURCE="$freetype" >/dev/null
    cmake --build build-win64 -j"$(nproc)"
}

case "${1:-}" in
    run)
        install_packages "$RUN_PACKAGES"
        build OFF
        shift
        exec ./build/devezar "$@"
        ;;
    test)
        install_packages "$RUN_PACKAGES $TEST_PACKAGES"
        install_packages "$WINDOW_MANAGERS" --no-install-recommends
        if [ "$(id -u)" -eq 0 ] && ! id "$E2E_USER" >/dev/null 2>&1; then
            useradd --system --create-home --shell /usr/sbin/nologin "$E2E_USER"
        fi
        build ON
        build_windows
        # Every test counts at its first run but the end-to-end ones, which
        # get a second (tools/run_tests.sh says why). The Windows tests run
        # under Wine.
        failed=0
        sh tools/run_tests.sh build || failed=1
        sh tools/run_tests.sh build-win64 || failed=1
        exit $failed
        ;;
    *)
        echo "usage: sh setup.sh run|test" >&2
        exit 2
        ;;
esac
