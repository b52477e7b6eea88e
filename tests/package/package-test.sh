#!/usr/bin/env bash
# The Debian package of a build, one step per test:
#   package-test.sh build WORK BUILD_DIR     cpack into WORK, unpacked into WORK/root (the fixture)
#   package-test.sh contents WORK VERSION    the files and the control fields, nothing else
#   package-test.sh programs WORK VERSION    the three programs run from WORK/root
#   package-test.sh validators WORK VERSION  the desktop entry and AppStream metadata validators
#   package-test.sh lintian WORK VERSION     lintian reports no error
set -euo pipefail
step=$1 work=$2
root=$work/root deb=$work/corbelle.deb

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

build() {
  local build_dir=$1 debs
  rm -rf "$work"
  mkdir -p "$work"
  cpack --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
  debs=("$work"/cpack/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made ${#debs[@]} packages, not one"
  fi
  cp "${debs[0]}" "$deb"
  dpkg-deb --extract "$deb" "$root"
  echo "ok: $(basename "${debs[0]}") unpacked into $root"
}

# Prints the control field NAME of the package.
field() { dpkg-deb --field "$deb" "$1"; }

contents() {
  local version=$1 expected actual size
  [ "$(field Version)" = "$version-1" ] || fail "Version is $(field Version), not $version-1"
  # Depends is dpkg-shlibdeps' reading of the binaries: the libraries each of them links.
  for library in libc6 libstdc++6 libqt6widgets6 libqt6dbus6 libasound2 libpulse0 libpipewire-0.3-0 libsndfile1 libmp3lame0; do
    field Depends | grep -qw "$library" || fail "Depends lacks $library: $(field Depends)"
  done
  # The codec library the program opens at run time is recommended, not linked.
  for library in libavcodec libswresample libavutil; do
    field Recommends | grep -qE "\b${library}[0-9]+\b" || fail "Recommends lacks $library: $(field Recommends)"
    ! field Depends | grep -qE "\b${library}[0-9]+\b" || fail "Depends names $library, which is opened at run time"
  done

  expected=$(
    printf '%s\n' usr/bin/corbelle usr/bin/corbelle-fx usr/bin/corbelle-rec \
      usr/share/man/man1/corbelle.1.gz usr/share/man/man1/corbelle-fx.1.gz \
      usr/share/man/man1/corbelle-rec.1.gz usr/share/applications/corbelle.desktop \
      usr/share/metainfo/org.example.corbelle.metainfo.xml \
      usr/share/icons/hicolor/scalable/apps/corbelle.svg \
      usr/share/doc/corbelle/copyright usr/share/doc/corbelle/changelog.Debian.gz
    for size in 16 22 24 32 48 64 128 256; do
      echo "usr/share/icons/hicolor/${size}x${size}/apps/corbelle.png"
    done | sort
  )
  actual=$(cd "$root" && find . -type f -printf '%P\n' | sort)
  [ "$actual" = "$(sort <<<"$expected")" ] ||
    fail "the package's files differ from those expected (< expected, > packaged):
$(diff <(sort <<<"$expected") <(echo "$actual") | grep '^[<>]')"
  for size in 16 22 24 32 48 64 128 256; do
    size_read=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/corbelle.png")
    [[ $size_read == "PNG image data, $size x $size,"* ]] || fail "the ${size}x$size icon is: $size_read"
  done
  for page in "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/corbelle/changelog.Debian.gz"; do
    gzip --test "$page" || fail "$page is not a whole gzip file"
  done
  echo "ok: $(wc -l <<<"$actual") files as expected; Depends computed, the codec library recommended"
}

# Runs PROGRAM ARGUMENTS... from the scratch root with no display, and checks that its output's
# first line begins with TEXT: expect TEXT PROGRAM ARGUMENTS...
expect() {
  local text=$1 output
  shift
  # No display and no platform: --help and --version answer before anything of Qt starts.
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$1" "${@:2}" \
    2>"$work/stderr") || fail "$* exited with status $?: $output$(cat "$work/stderr")"
  [[ $(head -n 1 <<<"$output") == "$text"* ]] ||
    fail "$* printed \"$(head -n 1 <<<"$output")\", not \"$text...\""
  echo "ok: $*: $(head -n 1 <<<"$output")"
}

programs() {
  local version=$1
  for program in corbelle corbelle-fx corbelle-rec; do
    ! ldd "$root/usr/bin/$program" | grep 'not found' || fail "$program misses a library"
  done
  expect "Usage: corbelle-fx" corbelle-fx --help
  expect "corbelle $version" corbelle --version
  expect "corbelle-rec $version" corbelle-rec --version
  # Work done by an installed program: a second of tone through the amplifier into FLAC.
  scratch=$work/programs
  rm -rf "$scratch"
  mkdir -p "$scratch"
  sox -n -r 44100 -c 2 -b 16 "$scratch/tone.wav" synth 1 sine 440 vol 0.25
  "$root/usr/bin/corbelle-fx" "$scratch/tone.wav" "$scratch/louder.flac" --amplify 6 ||
    fail "corbelle-fx did not write louder.flac"
  [ "$(soxi -s "$scratch/louder.flac")" = 44100 ] ||
    fail "louder.flac holds $(soxi -s "$scratch/louder.flac") frames, not 44100"
  echo "ok: corbelle-fx made a FLAC file of the tone's 44100 frames"
}

validators() {
  desktop-file-validate "$root/usr/share/applications/corbelle.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
  echo "ok: desktop-file-validate"
  # The tree as installed, so the metadata's launchable and icon are looked up in the package;
  # the screenshot's address is the site's, which the test does not reach.
  appstreamcli validate-tree --no-net --pedantic "$root" || fail "appstreamcli refused the metadata"
  echo "ok: appstreamcli validate-tree"
}

# The warnings docs/packaging.md lists with the reason each stays; any other warning fails as an error
# does, so that the list stays whole.
readonly ACCEPTED_WARNINGS='initial-upload-closes-no-bugs'

run_lintian() {
  local others
  lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | tee "$work/lintian.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports an error"
  others=$(grep '^W: ' "$work/lintian.log" | grep -vE ": ($ACCEPTED_WARNINGS)( |$)" || true)
  [ -z "$others" ] || fail "lintian warns of what docs/packaging.md does not list: $others"
  echo "ok: lintian reports no error, and only the warnings docs/packaging.md lists"
}

case $step in
  build) build "$3" ;;
  contents) contents "$3" ;;
  programs) programs "$3" ;;
  validators) validators ;;
  lintian) run_lintian ;;
  *) fail "no step $step" ;;
esac
