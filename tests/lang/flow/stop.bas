' STOP ends the program without error from inside nested loops and a subroutine.
sub deep
  for i = 1 to 3
    while 1
      print "stopping\n"
      stop
    wend
  next
end sub
deep
print "never\n"
' expect: stopping
