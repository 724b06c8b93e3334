' With "maxlevel" 2 a call made at function level 2 succeeds and one made at level 3 fails with
' error 98, which the main program can trap.
' config: maxlevel2.conf
function r(n)
  print n, " "
  r = r(n + 1)
end function
on error goto trap
x = r(1)
print "never\n"
trap:
print "trapped ", error(), "\n"
' expect: 1 2 3 trapped 98
