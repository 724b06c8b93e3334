' END inside a function called from a PRINT argument: the PRINT completes, then every level ends
' and the run ends without error.
function quit(x)
  print "in quit\n"
  end
  print "never\n"
end function
print "a", quit(1), "b\n"
print "never\n"
' expect: ain quit
' expect: undefb
