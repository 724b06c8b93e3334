' An error without a trap several levels down a recursion of sums of calls, made by CALL of a
' subroutine: it ends every level and is reported where it was raised.
function below(n)
  if n = 0 then error 5
  below = 1 + below(n - 1)
end function
sub walk(n)
  x = below(n) + 1
end sub
call walk(4)
print "not reached\n"
' expect runtime error &H5 line 4
