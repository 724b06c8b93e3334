' Errors raised in a function end it and are raised again in the caller, which may trap them;
' a function's own trapping is private to it; the function level comes back after the error.
function fails(n)
  fails = "partial"
  error n
  fails = "never"
end function
function traps(n)
  on error goto local_handler
  error n
  traps = "not reached"
  exit function
local_handler:
  traps = "trapped inside " & error()
end function
on error goto h
x = fails(6)
print "x = ", x, "\n"
' expect: caller traps 6
' expect: x = undef
print traps(7), "\n"
' expect: trapped inside 7
' the caller's handler is still armed: the function's ON ERROR did not touch it
error 8
' expect: caller traps 8
function nested(n)
  nested = fails(n) + 1
end function
on error goto h
print nested(9), "\n"
' expect: caller traps 9
' a function starts with no trapped error of its own, though its caller trapped some: RESUME is 30
function badresume
  resume next
end function
x = badresume()
' expect: caller traps 30
' a function's handler does not see its caller's errors after it returned
function arm
  on error goto never_here
  arm = 1
  exit function
never_here:
  print "never\n"
end function
on error goto null
y = arm()
print "arm = ", y, "\n"
' expect: arm = 1
error 14
' expect runtime error &HE line 50
end
h:
  print "caller traps ", error(), "\n"
  on error goto h
  resume next
