' An error that ends the run names the file and line of the statement where it happened: inside
' called functions the innermost one, in an included file that file's name. An error trapped
' earlier in a function leaves no trace on later reports.
include "location.inc"
function outer(n)
  outer = checked(n) + 1
end function
function trapped(n)
  on error goto h
  error n
  trapped = 0
  exit function
h:
  trapped = error()
end function
print trapped(5), "\n"
' expect: 5
print outer(1), "\n"
' expect: 2
print outer(3), "\n"
' expect runtime error &H16 line 4 in location.inc
