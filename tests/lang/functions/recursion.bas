' Recursive functions, and errors raised deep inside a recursion trapped by the outermost caller.
function fact(n)
  if n <= 1 then
    fact = 1
  else
    fact = n * fact(n - 1)
  end if
end function
print fact(1), " ", fact(10), " ", fact(20), "\n"
' expect: 1 3628800 2432902008176640000
function fib(n)
  if n < 2 then
    fib = n
    exit function
  end if
  fib = fib(n - 1) + fib(n - 2)
end function
print fib(15), "\n"
' expect: 610
function down(n)
  if n = 0 then error 21
  down = down(n - 1)
end function
on error goto trap
print down(50), "\n"
print "after\n"
' expect: trapped 21
' expect: after
end
trap:
  print "trapped ", error(), "\n"
  resume next
