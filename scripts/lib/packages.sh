# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the scripts in scripts/.

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs: the compiler, Qt 6 Widgets and its Japanese texts, fonts that
# show Japanese, JSON for tolva-cli, msgfmt for the catalogue of English texts, and cmark-gfm for
# the manual.
BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-translations-l10n fonts-noto-cjk nlohmann-json3-dev
  gettext cmark-gfm)
# What the tests need besides: the decoders and tools that check streams we did not make (and
# python3 for the short packet parser that says where changed bytes lie), and an
# X server, a window manager and xdotool to drive the windows as a user does.
TEST_PACKAGES=(libgtest-dev clang-format ffmpeg mjpegtools jq mediainfo mpeg2dec dvdauthor
  xvfb xauth openbox xdotool time python3)
# What the Debian package needs: dpkg-shlibdeps and file for CPack; lintian, the desktop-file and
# AppStream validators and man to check it.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream man-db)
# What fuzzing needs: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# What the Windows executables need: the mingw-w64 cross compiler, GoogleTest's source to build
# with it, Wine to run them, an X server without a screen for their windows, and fonts with
# Japanese glyphs for Wine to draw them in.
# What the Windows packages need: zip, and wixl (msitools) for the MSI; Wine's msiexec installs
# it in the tests.
WINDOWS_PACKAGE_PACKAGES=(zip unzip wixl msitools)
WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix googletest nlohmann-json3-dev gettext cmark-gfm
  wine wine64 xvfb xauth fonts-noto-cjk)
