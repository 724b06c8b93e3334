' A function cannot take a whole array as its value (2), whether the array is a local, a global,
' an element holding an array or a reference to one; the caller traps the error. An element, or
' an array in an expression (its first element), is a value like any other.
function fromlocal
  local arrv
  arrv[1] = 5
  fromlocal = arrv
end function
function fromglobal
  fromglobal = garr
end function
function fromelement
  fromelement = nest[1]
end function
function fromref(r)
  fromref = r
end function
function element
  element = garr[2]
end function
function operand
  operand = garr + 1
end function
garr[1] = 10
garr[2] = 20
nest[1, 1] = 3
sub try(n)
  on error goto h
  if n = 1 then x = fromlocal()
  if n = 2 then x = fromglobal()
  if n = 3 then x = fromelement()
  if n = 4 then x = fromref(garr)
  print n, ": no error ", x, "\n"
  exit sub
h:
  print n, ": error ", error(), "\n"
end sub
for i = 1 to 4
  try i
next i
' expect: 1: error 2
' expect: 2: error 2
' expect: 3: error 2
' expect: 4: error 2
print element(), " ", operand(), "\n"
' expect: 20 11
x = fromglobal()
' expect runtime error &H2 line 10
