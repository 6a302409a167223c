#!/usr/bin/env bash
# Installs, on Debian, what Orvanex's builds and tests need and the machine
# lacks. With no argument: the compiler, CMake, GoogleTest, Python, lintian,
# groff and mandoc for the man pages' lint test, and nasm and DOSBox for
# ORVANEX.COM and its tests.
#   build       only what building the programs needs: the compiler and CMake
#               (the demo; no test tools)
# Each other argument adds the packages of one job:
#   windows64   mingw-w64 for 64-bit Windows, and wine64
#   windows32   mingw-w64 for 32-bit Windows, and wine32 (adds the i386 architecture)
#   fuzz        clang with its fuzzer runtime
#   bench       GNU time
# Runs apt-get as root, or through sudo for another user.
set -euo pipefail

missing=()
need() {  # need PACKAGE TEST...: the package, unless the test succeeds
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
has() { command -v "$1"; }
exists() { compgen -G "$1"; }

tests=true
for job in "$@"; do [ "$job" != build ] || tests=false; done

need g++ has g++
need cmake has cmake
need make has make
if $tests; then
  need libgtest-dev test -f /usr/include/gtest/gtest.h
  need python3 has python3
  need lintian has lintian  # the install test checks the package
  need groff-base has groff  # the man pages' lint test runs both
  need mandoc has mandoc
  need nasm has nasm  # builds ORVANEX.COM
  need dosbox has dosbox  # runs the sample board through ORVANEX.COM
fi
i386=false
for job in "$@"; do
  case $job in
    build) ;;
    windows64)
      need g++-mingw-w64-x86-64-posix has x86_64-w64-mingw32-g++-posix
      need wine64 sh -c 'test -x /usr/lib/wine/wine64 || command -v wine64'
      ;;
    windows32)
      need g++-mingw-w64-i686-posix has i686-w64-mingw32-g++-posix
      if ! { test -x /usr/lib/wine/wine || command -v wine; } >/dev/null 2>&1; then
        missing+=(wine32:i386)
        i386=true
      fi
      ;;
    fuzz)
      need clang has clang++
      # The unversioned package follows the installed clang on every release.
      need libclang-rt-dev exists '/usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer*.a'
      ;;
    bench) need time test -x /usr/bin/time ;;
    *) echo "install-deps: unknown job '$job'" >&2; exit 2 ;;
  esac
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps: run this script as root, or install them as root with" >&2
    echo "install-deps:   apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
if $i386; then "${sudo[@]}" dpkg --add-architecture i386; fi
"${sudo[@]}" apt-get update >&2
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >&2
