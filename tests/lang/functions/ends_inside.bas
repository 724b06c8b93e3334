' Ways a function called by FLET, CALL or a sum of calls leaves besides its end line: GOSUB and
' RETURN inside it before EXIT FUNCTION, and END inside a recursion, which stops the program
' after the command that called it.
function half(n)
  gosub twice
  half = n
  exit function
twice:
  n = n * 2
  return
end function
function last(n)
  if n = 3 then
    print "stop at ", n, "\n"
    end
  end if
  last = n + last(n + 1)
end function
r = half(2) + half(3)
print r, "\n"
' expect: 10
r = last(1) + 1
print "not reached\n"
' expect: stop at 3
