' A string argument read before a later argument that replaces its variable keeps the value it
' had: the bytes are copied before the later argument runs.
function clobber
  s = "zzz"
  u = "qqq" & ""
  w = "www" & ""
  clobber = 1
end function
s = "abc" & ""
print mid(s, clobber()), "\n"
' expect: abc
s = "abc" & ""
print instr(s, "c", clobber()), "\n"
' expect: 3
s = "abc" & ""
print replace(s, "b", "x", clobber()), "\n"
' expect: axc
