#!/usr/bin/env bash
# Install checks: install_test.sh CASE BUILD-DIR WORK-DIR SOURCE-DIR [compiler flags...]
# "stage" installs the build into WORK-DIR/stage/opt/orvela with DESTDIR; every other case uses
# that staged prefix as a user would: pkg-config, cc and the installed basic. Status 77: skipped.
set -euo pipefail
case_name=$1 build=$2 work=$3 source=$4
shift 4
flags=("$@")
prefix=$work/stage/opt/orvela
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export LD_LIBRARY_PATH=$prefix/lib
export ZODIZIDURA=$work/none.conf
basic=$prefix/bin/basic
cc=${CC:-cc}
sanitized=0
for f in "${flags[@]}"; do [[ $f == -fsanitize=* ]] && sanitized=1; done

fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$work/$case_name
if [ "$case_name" != stage ]; then
  rm -rf "$dir"
  mkdir -p "$dir"
  cd "$dir"
fi

# Runs the program $1 and basic on the source $2 with the arguments that follow; both must give
# the same standard output, the same exit status and the same error reports (compared from the
# error code on: where an error happened is told from the source, which a C file does not have).
same_run() {
  local prog=$1 bas=$2
  shift 2
  local ws gs
  set +e
  "$basic" -n "$bas" "$@" >want.out 2>want.err; ws=$?
  "$prog" "$@" >got.out 2>got.err; gs=$?
  set -e
  cmp -s want.out got.out || fail "$prog printed [$(cat got.out)], basic printed [$(cat want.out)]"
  [ "$ws" == "$gs" ] || fail "$prog ended with $gs, basic with $ws"
  local we ge
  we=$(sed 's/^.*error &H/error \&H/' want.err)
  ge=$(sed 's/^.*error &H/error \&H/' got.err)
  [ "$we" == "$ge" ] || fail "$prog reported [$ge], basic reported [$we]"
}

case $case_name in
stage)
  rm -rf "$work"
  mkdir -p "$work"
  DESTDIR=$work/stage cmake --install "$build" --prefix /opt/orvela >/dev/null
  ;;
layout)
  for f in bin/basic lib/liborvela.a lib/liborvela.so include/orvela/orvela.h include/orvela/support.h \
           lib/pkgconfig/orvela.pc share/man/man1/basic.1 share/orvela/basic.conf.txt \
           share/doc/orvela/README.md share/doc/orvela/language.md share/doc/orvela/embedding.md \
           share/doc/orvela/modules.md share/doc/orvela/configuration.md share/doc/orvela/examples/tour.bas \
           share/doc/orvela/examples/modules/checksum.c share/doc/orvela/examples/embed/host.c; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
  done
  soname=$(readelf -d "$prefix/lib/liborvela.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
  [ "$soname" == liborvela.so.2 ] || fail "soname is '$soname'"
  [ -L "$prefix/lib/$soname" ] || fail "$soname is not a link"
  [ "$(pkg-config --modversion orvela)" == 2.2 ] || fail "pkg-config version"
  static_libs=$(pkg-config --static --libs orvela)
  for l in -lorvela -lcrypt -ldl -lpthread -lm -lstdc++; do
    [[ " $static_libs " == *" $l "* ]] || fail "pkg-config --static --libs lacks $l: $static_libs"
  done
  [ "$(pkg-config --variable=includedir orvela)" -ef "$prefix/include" ] || fail "includedir"
  ;;
sample_config)
  out=$("$basic" -f conf.bin -k "$prefix/share/orvela/basic.conf.txt" 2>&1) || fail "basic -k: $out"
  "$basic" -f conf.bin -D | grep -q '^maxlevel ' || fail "the sample sets no maxlevel"
  ;;
manual)
  page=$(MANWIDTH=80 man -P cat -l "$prefix/share/man/man1/basic.1" 2>&1) || fail "man -l: $page"
  for word in SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT ZODIZIDURA FILES /etc/orvela/basic.conf; do
    [[ $page == *"$word"* ]] || fail "the manual page lacks $word"
  done
  ;;
host_shared | host_static)
  # shellcheck disable=SC2046
  "$cc" "${flags[@]}" -shared -fPIC -o slotmod.so "$source/tests/install/slotmod.c" $(pkg-config --cflags orvela)
  if [ "$case_name" == host_shared ]; then
    "$cc" "${flags[@]}" -o host "$source/tests/install/module_host.c" $(pkg-config --cflags --libs orvela)
    readelf -d host | grep -q 'liborvela.so.2' || fail "the host does not use the shared library"
  else
    [ "$sanitized" == 0 ] || exit 77 # the sanitizers do not link statically
    "$cc" -static -o host "$source/tests/install/module_host.c" $(pkg-config --static --cflags --libs orvela) 2>build.log ||
      { cat build.log >&2; fail "static link"; }
  fi
  out=$(./host "$dir/slotmod.so") || fail "the host ended with $?: $out"
  [ "$out" == "empty slots: 0" ] || fail "the host printed: $out"
  ;;
c_output)
  cat >prog.bas <<'BAS'
print "args [", command(), "]\n"
for i = 1 to 3
  s = s & i & ","
next i
print s, "\n"
function twice(x)
  twice = 2 * x
end function
print twice(21), "\n"
print environ("ORVELA_INSTALL_CHECK"), "\n"
error 3
BAS
  export ORVELA_INSTALL_CHECK=seen
  "$basic" -n -C -o prog.c prog.bas
  # shellcheck disable=SC2046
  "$cc" "${flags[@]}" -w -o prog prog.c $(pkg-config --cflags --libs orvela)
  same_run ./prog prog.bas a "b c"
  same_run ./prog prog.bas
  if [ "$sanitized" == 0 ]; then
    "$cc" -w -static -o prog_static prog.c $(pkg-config --static --cflags --libs orvela) 2>/dev/null
    same_run ./prog_static prog.bas x
  fi
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
