' Failures of declared functions: a module that is not there (16, at every call), a function the
' module does not have (17, also from the cache), interface versions the module refuses (18) or
' asks for (19), missing mandatory arguments (53), a bad pointer argument (8) and the module's own
' codes, which trapping sees as they are.
declare sub nomod alias "tm_add" lib "nosuchmodule"
declare sub nothere alias "tm_nothere" lib "ovtestmod"
declare sub old alias "tm_add" lib "ovtestold"
declare sub zero alias "tm_add" lib "ovtestzero"
declare sub add alias "tm_add" lib "ovtestmod"
declare sub fail alias "tm_fail" lib "ovtestmod"
declare sub state alias "tm_state" lib "ovtestmod"
declare sub pointer alias "tm_pointer" lib "ovtestmod"
declare sub absolute alias "tm_add" lib "/nonexistent/ovtestmod.so"
sub try(n)
  on error goto h
  select_case = n
  if n = 1 then x = nomod(1, 2)
  if n = 2 then x = nomod(1, 2)
  if n = 3 then x = nothere(1)
  if n = 4 then x = nothere(1)
  if n = 5 then x = old(1, 2)
  if n = 6 then x = old(1, 2)
  if n = 7 then x = zero(1, 2)
  if n = 8 then x = add(1)
  if n = 9 then x = fail(5)
  if n = 10 then x = fail(133)
  if n = 11 then x = state("1234567")
  if n = 12 then x = absolute(1, 2)
  print n, ": no error\n"
  exit sub
h:
  print n, ": error ", error(), "\n"
end sub
for i = 1 to 12
  try i
next i
' expect: 1: error 16
' expect: 2: error 16
' expect: 3: error 17
' expect: 4: error 17
' expect: 5: error 19
' expect: 6: error 19
' expect: 7: error 18
' expect: 8: error 53
' expect: 9: error 5
' expect: 10: error 133
' expect: 11: error 8
' expect: 12: error 16
print state(pointer()), "\n"
' expect: 1
print fail(0), "\n"
' expect: undef
