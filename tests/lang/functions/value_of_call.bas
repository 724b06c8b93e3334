' A function's value set to one call: numbers of both kinds, a string, undef, a call that ends by
' an error (trapped in the function or the caller's), an array argument, and a recursion without
' end stopped at the level budget.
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
print "done\n"
' expect: done
end
trap:
  print "trapped ", error(), "\n"
  resume next
