' Numbered files: writing, reading lines and bytes, end of file, positions, truncating, append.
' The files live in a directory of this run's own (the id of a process it starts makes the name).
d = "/tmp/ovfiles_io_" & system("true")
' output creates the missing directories of the name
open d & "/a/b/c.txt" for output as #1
print #1, 1, 2.5, "x", undef
printnl #1
print #1, "second\nthird"
close #1
print isdirectory(d & "/a/b"), " ", filelen(d & "/a/b/c.txt"), "\n"
' expect: -1 28
open d & "/a/b/c.txt" for input as 1
line input #1, l
print "[", l, "]\n"
' expect: [12.500000xundef
' expect: ]
print eof(1), "\n"
' expect: 0
line input #1, l
print "[", l, "]"
' expect: [second
' expect-part: ]
line input #1, l
print "[", l, "] ", eof(1), "\n"
' expect: [third] -1
line input #1, l
print "[", l, "] ", eof(1), "\n"
' expect: [] -1
close 1
' append adds at the end; input() reads bytes
open d & "/a/b/c.txt" for append as 2
print #2, "!"
close 2
open d & "/a/b/c.txt" for input_binary as 2
print input(4, 2), "|", input(3, 2), "|", loc(2), "|", lof(2), "\n"
' expect: 12.5|000|7|29
seek 2, 25
print input(100, 2), "|", eof(2), "\n"
' expect: ird!|-1
rewind 2
print input(2, 2), "\n"
' expect: 12
close 2
' random files are created when missing; records of len bytes
open d & "/r.dat" for random as 3 len = 10
print #3, "0123456789abcdefghijABCDEFGHIJ"
print lof(3), " ", loc(3), "\n"
' expect: 3 3
seek 3, 1
print loc(3), " ", input(1, 3), "\n"
' expect: 1 abcdefghij
truncate #3, 2
print lof(3), " ", filelen(d & "/r.dat"), "\n"
' expect: 2 20
seek #3, 3
print loc(3), "\n"
' expect: 3
close #3
' binary mode opens an existing file without cutting it
open d & "/r.dat" for binary as 4
print lof(4), " ", input(3, 4), "\n"
' expect: 20 012
close 4
' output cuts the file
open d & "/r.dat" for output as 4
close 4
print filelen(d & "/r.dat"), "\n"
' expect: 0
' a variable holding 0 receives a free number
open d & "/r.dat" for input as 1
n = 0
open d & "/r.dat" for input as n
print n, "\n"
' expect: 2
n = 0
open d & "/r.dat" for input as #n
print n, "\n"
' expect: 3
' free numbers: no argument 2..512, 0 for 2..255, anything else 256..512
print freefile(), " ", freefile(0), " ", freefile(1), " ", freefile(undef), "\n"
' expect: 4 4 256 4
' binmode and textmode change nothing
binmode #1
textmode 1
binmode output
textmode input
' loc and lof of numbers that are not open are undef
print loc(100), " ", lof(600), " ", loc(undef), "\n"
' expect: undef undef undef
' close without a number closes everything
close
print freefile(), "\n"
' expect: 2
lock #7, write
lock region 7 from 1 to 2 for read
' locks on an open file
open d & "/r.dat" for random as 5 len = 10
lock #5, write
lock 5, read
lock region #5 from 5 to 2 for write
lock region 5 from 0 to 0 for release
lock region 5 from -1 to 3 for anything
lock 5, release
reset
print freefile(), "\n"
' expect: 2
' writing after reading continues where the reading stopped
open d & "/rw.dat" for output as 1
print #1, "abcdef"
close 1
open d & "/rw.dat" for random as 1
print input(2, 1), "\n"
' expect: ab
print #1, "XY"
rewind #1
print input(10, 1), "\n"
' expect: abXYef
close 1
deltree d
print fileexists(d), "\n"
' expect: 0
