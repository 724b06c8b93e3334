' One call as a statement of its own: a function's value set to it (numbers of both kinds, a
' string, undef, a call that ends by an error trapped in the function or the caller's, an array
' argument) and CALL of a subroutine or a function (arguments by reference and by value, the value
' dropped, errors), each also in a recursion without end stopped at the level budget.
function num(n)
  num = n * 2
end function
function text(n)
  text = "s" & n
end function
function none(n)
end function
function fails(n)
  error n
end function
function first(a)
  first = a[1]
end function
function viaNum(n)
  viaNum = num(n)
end function
function viaText(n)
  viaText = text(n)
end function
function viaNone(n)
  viaNone = 5
  viaNone = none(n)
end function
function viaFirst(a)
  viaFirst = first(a)
end function
function caught(n)
  on error goto handled
  caught = 1
  caught = fails(n)
  exit function
handled:
  caught = 100 + error()
  resume done
done:
end function
function passes(n)
  passes = fails(n)
end function
function down(n)
  down = down(n + 1)
end function
sub bump(a, b)
  a = a + b
end sub
function exclaim(a)
  a = a & "!"
  exclaim = a
end function
sub caughtSub(n)
  on error goto handled
  call fails(n)
  print "not here\n"
  exit sub
handled:
  print "caught ", error(), "\n"
  resume done
done:
end sub
sub downToo(n)
  g = n
  call downToo(n + 1)
end sub
print viaNum(3), " ", viaNum(1.5), " ", viaText(4), " ", isdefined(viaNone(1)), "\n"
' expect: 6 3 s4 0
q[1] = "e1"
print viaFirst(q), " ", caught(7), "\n"
' expect: e1 107
on error goto trap
r = passes(21)
' expect: trapped 21
on error goto trap
r = down(1)
' expect: trapped 98
x = 1
call bump(x, 2)
call bump(x, x * 10)
s = "t"
call exclaim(s)
print x, " ", s, "\n"
' expect: 33 t!
call caughtSub(5)
' expect: caught 5
on error goto trap
call fails(22)
' expect: trapped 22
on error goto trap
call downToo(1)
' expect: trapped 98
print "done\n"
' expect: done
end
trap:
  print "trapped ", error(), "\n"
  resume next
