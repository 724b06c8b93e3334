' A declared function that neither the library exports nor its "automodu" supplies fails with 17;
' the answer is kept for the declaration, so later calls of it fail without asking "automodu"
' again. Another declaration of the same name asks once for itself; a supplied name is asked once.
declare sub missing alias "tm_missing" lib "ovtestmod"
declare sub missingtoo alias "tm_missing" lib "ovtestmod"
declare sub aliased alias "tm_alias" lib "ovtestmod"
declare sub asked alias "tm_asked" lib "ovtestmod"
sub try(n)
  on error goto h
  if n = 1 then x = missing(1)
  if n = 2 then x = missingtoo(1)
  print n, ": no error\n"
  exit sub
h:
  print n, ": error ", error(), "\n"
end sub
for i = 1 to 3
  try 1
next i
' expect: 1: error 17
' expect: 1: error 17
' expect: 1: error 17
print asked(), "\n"
' expect: 1
try 2
try 2
' expect: 2: error 17
' expect: 2: error 17
print asked(), "\n"
' expect: 2
s = 0
for i = 1 to 5
  s = s + aliased(i, 1)
next i
print s, " ", asked(), "\n"
' expect: 20 3
