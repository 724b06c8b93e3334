' CALL of a subroutine or a function: arguments by reference and by value, the value dropped,
' an error in the called code trapped there or by the caller, and a recursion without end
' stopped at the level budget.
sub bump(a, b)
  a = a + b
end sub
function text(a)
  a = a & "!"
  text = a
end function
sub fails(n)
  error n
end sub
sub caught(n)
  on error goto handled
  call fails(n)
  print "not here\n"
  exit sub
handled:
  print "caught ", error(), "\n"
  resume done
done:
end sub
sub down(n)
  g = n
  call down(n + 1)
end sub
x = 1
call bump(x, 2)
call bump(x, x * 10)
s = "t"
call text(s)
print x, " ", s, "\n"
' expect: 33 t!
call caught(5)
' expect: caught 5
on error goto trap
call fails(21)
' expect: trapped 21
on error goto trap
call down(1)
' expect: trapped 98
print "done\n"
' expect: done
end
trap:
  print "trapped ", error(), "\n"
  resume next
