' A recursion through a module that calls back into BASIC through the hook table stops at the
' level budget of 30000 levels, as one of direct calls does; the program goes on afterwards.
declare sub callback alias "tm_callback" lib "ovtestmod"
function again(n)
  g = n
  again = callback(address(again()), n + 1)
end function
function count(n)
  if n = 0 then
    count = 0
  else
    count = 1 + callback(address(count()), n - 1)
  end if
end function
on error goto trap
x = again(1)
print g, "\n"
' expect: trapped 98
' expect: 30000
print count(2000), "\n"
' expect: 2000
end
trap:
  print "trapped ", error(), "\n"
  resume next
