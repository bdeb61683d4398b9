#!/usr/bin/env bash
# Installs what Foliarium needs to build, run and test on Debian 12; does nothing when all is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    libgl-dev
    # the extended search: the Italian stemmer
    libstemmer-dev
    fonts-dejavu-core fonts-liberation2 qt6-translations-l10n
    ccache
    # tests: documents read back by the programs users open them with
    libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils
    # tests: the citation files read back by pandoc's citeproc and by bibutils
    pandoc bibutils
    # reading scanned clippings into text: Tesseract with its Italian data (PDFs through poppler-utils)
    tesseract-ocr tesseract-ocr-ita
    # tests: fuzzing with libFuzzer
    clang libclang-rt-14-dev
    # benchmarks: a second reference scanner
    ripgrep
    # packaging and its checks
    dpkg-dev fakeroot file desktop-file-utils appstream lintian
    python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
