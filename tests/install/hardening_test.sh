#!/bin/sh
# The program is linked as distributions ship it:
#   dynamic: the C library is the only shared library it needs, and it is
#            position-independent, with full RELRO and immediate binding;
#   static:  no interpreter and no shared library at all;
# and it is hardened as the packager's flags ask, the project's own choice
# (the stack protector, _FORTIFY_SOURCE=2) where they choose nothing: each
# compile line of the program carries the packager's -fhardened,
# _FORTIFY_SOURCE and -fstack-protector choices alone, the project adding
# none beside them; the program shows the protector and the fortified calls
# they ask for, and its objects the control-flow marks of -fcf-protection.
# The packager's flags are the build's CMAKE_CXX_FLAGS and
# CMAKE_EXE_LINKER_FLAGS (CXXFLAGS and LDFLAGS when it was configured).
#   hardening_test.sh PROGRAM dynamic|static BUILD_DIR
# Exits with 77 (skipped) when readelf is not installed.
. "$(dirname "$0")/common.sh"
program=$1
link=$2
build=$3
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
linker_flags=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
compile_commands=$build/compile_commands.json

skip_without "the program's link cannot be read here" readelf:binutils
status=0
check() {
  if eval "$2"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    status=1
  fi
}

# The hardening words of a compile line, in their order.
hardening_words() {
  printf '%s\n' $1 | grep -E '^(-fhardened|-[DU]_FORTIFY_SOURCE(=.*)?|-f(no-)?stack-protector.*|-fcf-protection.*)$'
}
# The choices that the hardening words $1 give, each the last one named, else
# what -fhardened gives, else "default": $protector, the stack protector
# (none, plain, strong, all, explicit); $level, the _FORTIFY_SOURCE level;
# $protection, the control-flow protection (full, branch, return, none).
hardening_choices() {
  protector=default
  level=default
  protection=default
  hardened=no
  for word in $1; do
    case $word in
      -fhardened) hardened=yes ;;
      -fno-stack-protector) protector=none ;;
      -fstack-protector) protector=plain ;;
      -fstack-protector-*) protector=${word#-fstack-protector-} ;;
      -U_FORTIFY_SOURCE) level=0 ;;
      -D_FORTIFY_SOURCE) level=1 ;;
      -D_FORTIFY_SOURCE=*) level=${word#-D_FORTIFY_SOURCE=} ;;
      -fcf-protection) protection=full ;;
      -fcf-protection=*) protection=${word#-fcf-protection=} ;;
    esac
  done
  if [ $hardened = yes ]; then
    [ $protector != default ] || protector=strong
    [ $level != default ] || level=3
    [ $protection != default ] || protection=full
  fi
}

readelf -dW "$program" >hardening-dynamic.txt 2>/dev/null || fail "readelf cannot read $program"
readelf -lW "$program" >hardening-segments.txt || fail "readelf cannot read $program"
readelf -hW "$program" >hardening-header.txt || fail "readelf cannot read $program"
readelf -sW "$program" >hardening-symbols.txt || fail "readelf cannot read $program"
grep -E 'NEEDED|FLAGS|Type:' hardening-dynamic.txt hardening-header.txt
grep -E 'INTERP|GNU_RELRO' hardening-segments.txt

# What the packager's flags ask for; where they choose nothing, the
# project's own choice (a strong protector, level 2 where optimised).
asked_words=$(hardening_words "$flags")
echo "the packager's hardening flags: ${asked_words:-none}" | tr '\n' ' '
echo
hardening_choices "$asked_words"
if [ -n "$asked_words" ]; then
  asked_protector=$protector
  asked_level=$level
else
  asked_protector=strong
  asked_level=2
fi
# Control-flow protection marks each object on x86 (IBT for branches, SHSTK
# for returns); the program keeps the marks only where every object it links
# has them, which Debian's C start files do not.
wanted_marks=""
if grep -Eq 'Machine: *(Advanced Micro Devices X86-64|Intel 80386)' hardening-header.txt; then
  case $protection in
    full) wanted_marks="IBT SHSTK" ;;
    branch) wanted_marks=IBT ;;
    return) wanted_marks=SHSTK ;;
  esac
fi

# Each compile line of the program's own sources.
grep -E '"command": .* -o CMakeFiles/(matris|matris_core|matris_platform)\.dir/' "$compile_commands" \
  >hardening-commands.txt || fail "no compile line of the program in $compile_commands"
lines=0
while IFS= read -r line; do
  lines=$((lines + 1))
  words=$(hardening_words "$line")
  optimised=no
  for word in $line; do
    case $word in
      -O0) optimised=no ;;
      -O*) optimised=yes ;;
    esac
  done
  source_file=$(echo "$line" | sed 's/.* -c \([^ "]*\).*/\1/')
  object=$(echo "$line" | sed 's/.* -o \([^ ]*\) -c .*/\1/')
  for mark in $wanted_marks; do
    readelf -nW "$build/$object" 2>/dev/null | grep -q "x86 feature:.*$mark" || {
      echo "FAILED: $object has no $mark mark, which -fcf-protection asks for"
      status=1
    }
  done
  if [ -n "$asked_words" ]; then
    [ "$words" = "$asked_words" ] || {
      echo "FAILED: $source_file is compiled with the hardening words '$(echo $words)', not the packager's alone"
      status=1
    }
  else
    hardening_choices "$words"
    [ $protector = strong ] || {
      echo "FAILED: $source_file is compiled without the strong stack protector"
      status=1
    }
    wanted=0
    [ $optimised = yes ] && wanted=2
    [ "$level" = default ] && level=0
    [ "$level" = $wanted ] || {
      echo "FAILED: $source_file is compiled with _FORTIFY_SOURCE level $level, not $wanted"
      status=1
    }
  fi
done <hardening-commands.txt
echo "the program's $lines compile lines checked: stack protector $asked_protector, _FORTIFY_SOURCE $asked_level," \
  "control-flow marks ${wanted_marks:-not asked}"

case $asked_protector in
  strong | all) check "the stack protector is in" "grep -q '__stack_chk_fail' hardening-symbols.txt" ;;
  none) check "no stack protector, as asked" "! grep -q '__stack_chk_fail' hardening-symbols.txt" ;;
  *) echo "note: the stack protector ($asked_protector) guards some functions or none: its calls are not checked" ;;
esac
case $asked_level in
  0) check "no fortified call, as asked" "! grep -Eq '__[a-z]+_chk@' hardening-symbols.txt" ;;
  default) echo "note: _FORTIFY_SOURCE is the compiler's choice: the fortified calls are not checked" ;;
  *)
    if grep -q ' -O[1-3sz] ' hardening-commands.txt; then
      check "the fortified calls are in (_FORTIFY_SOURCE $asked_level)" "grep -Eq '__(memcpy|memmove|memset|read)_chk@' hardening-symbols.txt"
    fi
    ;;
esac

# The link: full RELRO and immediate binding unless the linker flags choose
# otherwise.
case $linker_flags in
  *norelro*) ;;
  *) check "full RELRO" "grep -q GNU_RELRO hardening-segments.txt" ;;
esac
case $link in
  dynamic)
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' hardening-dynamic.txt | tr '\n' ' ')
    check "the C library is the only shared library needed (needed: $needed)" "[ '$needed' = 'libc.so.6 ' ]"
    check "position-independent" "grep -q 'Type: *DYN' hardening-header.txt && grep -q 'FLAGS_1.*PIE' hardening-dynamic.txt"
    case $linker_flags in
      *lazy*) ;;
      *) check "immediate binding" "grep -q 'FLAGS.*BIND_NOW' hardening-dynamic.txt && grep -q 'FLAGS_1.*NOW' hardening-dynamic.txt" ;;
    esac
    ;;
  static)
    check "no interpreter" "! grep -q INTERP hardening-segments.txt"
    check "no shared library" "! grep -q NEEDED hardening-dynamic.txt"
    ;;
  *) fail "unknown link $link" ;;
esac
exit $status
