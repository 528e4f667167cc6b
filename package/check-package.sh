#!/usr/bin/env bash
# Builds the Debian package from a built tree into BUILD_DIR/package-check
# and checks it: the files it holds, its control fields, the launcher's
# Exec, lintian's verdict (no error, no warning), and the packaged programs
# run from the extracted tree.
#
#   package/check-package.sh BUILD_DIR SOURCE_DIR VERSION WITH_BATCH LIBDIR
#
# WITH_BATCH is 1 when the build has worksheet-batch; LIBDIR is the library
# folder under the prefix (lib, or lib/MULTIARCH). Exits 77 (skipped),
# saying so, when a Debian tool that building or checking the package needs
# is missing; scripts/bootstrap test installs them.
set -euo pipefail

if [ $# -ne 5 ]; then
  echo "usage: package/check-package.sh BUILD_DIR SOURCE_DIR VERSION WITH_BATCH LIBDIR" >&2
  exit 2
fi
build=$1 source=$2 version=$3 with_batch=$4 libdir=$5

for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev scdoc:scdoc lintian:lintian; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "SKIPPED: ${tool%%:*} is not installed (Debian package '${tool#*:}'); the package is not checked"
    exit 77
  fi
done

work=$build/package-check
rm -rf "$work"
mkdir -p "$work"
failures=()
fail() { failures+=("$1"); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack could not build the package"
  exit 1
fi
deb=$work/brackwood_${version}_amd64.deb
if [ ! -f "$deb" ]; then
  echo "FAILED: cpack wrote no $(basename "$deb"):"
  ls "$work"
  exit 1
fi

# The files, without the folders.
programs=(brackwood worksheet-replay)
[ "$with_batch" = 1 ] && programs+=(worksheet-batch)
{
  for program in "${programs[@]}"; do
    echo "usr/bin/$program"
    echo "usr/share/man/man1/$program.1.gz"
  done
  echo "usr/$libdir/brackwood/plugins/brackwood-printing.so"
  echo usr/share/applications/io.brackwood.Brackwood.desktop
  echo usr/share/metainfo/io.brackwood.Brackwood.metainfo.xml
  for size in 16 24 32 48 64 128 256; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/io.brackwood.Brackwood.png"
  done
  echo usr/share/icons/hicolor/scalable/apps/io.brackwood.Brackwood.svg
  echo usr/share/doc/brackwood/copyright
  echo usr/share/doc/brackwood/changelog.gz
  echo usr/share/lintian/overrides/brackwood
} | LC_ALL=C sort >"$work/expected-files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort >"$work/files"
if ! diff -u "$work/expected-files" "$work/files" >"$work/files.diff"; then
  fail "the package's files differ from the expected list (- expected, + in the package):
$(tail -n +3 "$work/files.diff")"
fi

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=brackwood" "Version=$version" "Architecture=amd64" "Section=utils" \
                "Priority=optional" "Maintainer=Brackwood developers"; do
  name=${expected%%=*}
  value=$(field "$name")
  [ "$value" = "${expected#*=}" ] || fail "$name is '$value', not '${expected#*=}'"
done
[ -z "$(field Homepage)" ] || fail "the package names a Homepage: $(field Homepage)"
# Depends: the run-time plug-ins, and what dpkg-shlibdeps found the programs link.
depends=$(field Depends)
depended=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for package in qt6-wayland libqt6svg6 libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libc6 libstdc++6; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done

! grep -qE '^(libmpfr|libgmp)' <<<"$depended" || fail "Depends names MPFR or GMP: $depends"

root=$work/root
dpkg-deb -x "$deb" "$root"
# The engine computes every figure itself: no program or module needs MPFR or GMP.
while IFS= read -r -d '' program; do
  if readelf -d "$program" 2>/dev/null | grep -qE 'NEEDED.*lib(mpfr|gmp)'; then
    fail "$program needs MPFR or GMP"
  fi
done < <(find "$root" -type f \( -perm -u+x -o -name '*.so' \) -print0)

desktop=$root/usr/share/applications/io.brackwood.Brackwood.desktop
for key in Exec TryExec; do
  grep -qx "$key=/usr/bin/brackwood" "$desktop" || fail "the launcher's $key is not /usr/bin/brackwood: $(grep "^$key=" "$desktop")"
done

# The packaged programs, run from the extracted tree. The version needs no
# display.
mkdir -m 700 "$work/runtime"
version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" \
               "$root/usr/bin/brackwood" --version) || fail "the packaged brackwood --version failed ($?)"
[ "$version_line" = "brackwood $version" ] || fail "the packaged brackwood --version prints '$version_line'"

# The traced keystroke: the packaged worksheet-replay prints what the built
# one prints, with the figures the script's header expects.
script=$source/tests/data/calc/traced_keystroke.replay
if "$root/usr/bin/worksheet-replay" "$script" >"$work/replay.out" 2>&1; then
  "$build/tools/worksheet-replay" "$script" >"$work/replay.built" 2>&1 || true
  cmp -s "$work/replay.out" "$work/replay.built" ||
    fail "the packaged worksheet-replay prints other figures than the built one:
$(diff "$work/replay.built" "$work/replay.out" | head -20)"
  expected=$(sed -n 's/^# Expected: *//p' "$script")
  [ -n "$expected" ] || fail "$script has no '# Expected:' line"
  for figure in $expected; do
    grep -qx "$figure" "$work/replay.out" || fail "the packaged worksheet-replay does not print $figure"
  done
else
  fail "the packaged worksheet-replay failed ($?): $(head -5 "$work/replay.out")"
fi
if [ "$with_batch" = 1 ]; then
  "$root/usr/bin/worksheet-batch" --help >/dev/null 2>&1 || fail "the packaged worksheet-batch --help failed"
fi

# Lintian, as Debian's archive would run it: no error and no warning.
if lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1; then
  echo "lintian: no error and no warning"
else
  fail "lintian reports errors or warnings:
$(grep -v 'running with root privileges' "$work/lintian.log")"
fi

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$work/files") files; Depends: $depends"
