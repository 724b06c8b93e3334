' Directory listings: what is collected, relative and full names, patterns, recursion, sorting.
d = "/tmp/ovdirs_listing_" & system("true")
sub makefile(fname, text)
  open fname for output as 9
  print #9, text
  close 9
end sub
call makefile(d & "/bb.txt", "123")
call makefile(d & "/a.dat", "0123456789")
call makefile(d & "/ccc.txt", "1")
call makefile(d & "/sub/d.txt", "12345")
call makefile(d & "/sub/e.log", "1234567")
mkdir d & "/empty"
sub show(n)
  while not eod(n)
    print nextfile(n), " "
  wend
  print "\n"
end sub
' files only, relative names, sorted by name ascending
open directory d pattern "" option ovcollectfiles and ovsortbyname and ovsortascending as 1
call show(1)
' expect: a.dat bb.txt ccc.txt 
' reading again after a reset; nextfile after the end is undef
reset directory 1
print nextfile(1), " ", eod(1), "\n"
' expect: a.dat 0
close directory #1
' directories as well, descending by name
open directory d pattern "" option ovcollectdirectories and ovsortbyname as 1
call show(1)
' expect: sub empty ccc.txt bb.txt a.dat 
close directory 1
' recursively, by path: a file below sub comes as sub/name
open directory d pattern "" option ovcollectrecursively and ovsortbypath and ovsortascending as 1
call show(1)
' expect: a.dat bb.txt ccc.txt sub/d.txt sub/e.log 
close directory 1
' a pattern keeps matching files but still descends into other directories
open directory d pattern "*.txt" option ovcollectrecursively and ovcollectdirectories and ovsortbypath and ovsortascending as 1
call show(1)
' expect: bb.txt ccc.txt sub/d.txt 
close directory 1
' by size: the largest first, or the smallest first ascending
open directory d pattern "" option ovcollectrecursively and ovsortbysize as 1
call show(1)
' expect: a.dat sub/e.log sub/d.txt bb.txt ccc.txt 
close directory 1
open directory d & "/" pattern "" option ovcollectrecursively and ovsortbysize and ovsortascending as 1
call show(1)
' expect: ccc.txt bb.txt sub/d.txt sub/e.log a.dat 
close directory 1
' the sort by name compares the entry's own name, not the path
open directory d pattern "" option ovcollectrecursively and ovsortbyname and ovsortascending as 1
call show(1)
' expect: a.dat bb.txt ccc.txt sub/d.txt sub/e.log 
close directory 1
' full path: every name begins with the opened directory
open directory d pattern "*.log" option ovcollectrecursively and ovcollectfullpath as 1
print nextfile(1) = d & "/sub/e.log", " ", eod(1), "\n"
' expect: -1 -1
close directory 1
' dots are collected only when asked for
open directory d & "/empty" pattern "" option ovcollectdots and ovcollectdirectories and ovsortbyname and ovsortascending as 1
call show(1)
' expect: . .. 
close directory 1
open directory d & "/empty" pattern "" option ovcollectfiles as 1
print eod(1), " ", nextfile(1), "\n"
' expect: -1 undef
close directory 1
' a variable holding 0 receives the first free number
open directory d pattern "" option ovcollectfiles as 1
n = 0
open directory d pattern "" option ovcollectfiles as n
print n, "\n"
' expect: 2
' a listing does not see later changes
call makefile(d & "/zz.txt", "")
k = 0
while not eod(n)
  x = nextfile(n)
  k = k + 1
wend
print k, "\n"
' expect: 3
close directory n
close directory 1
' numbers that are not open read as an exhausted list
print eod(7), " ", nextfile(7), " ", eod(undef), "\n"
' expect: -1 undef undef
reset directory 7
close directory 7
' errors
on error goto h
open directory d pattern "" option ovcollectfiles as 512
' expect: 20
print eod(0), "\n"
' expect: 20
open directory d pattern "" option ovcollectfiles as 1
open directory d pattern "" option ovcollectfiles as 1
' expect: 21
close directory 1
open directory undef pattern "" option ovcollectfiles as 1
' expect: 31
open directory d pattern "" option undef as 1
' expect: 32
open directory d & "/missing" pattern "" option ovcollectfiles as 1
' expect: 33
open directory d & "/bb.txt" pattern "" option ovcollectfiles as 1
' expect: 33
' the number stayed free after each failure
open directory d pattern "" option ovcollectfiles as 1
print eod(1), "\n"
' expect: 0
close directory 1
' patterns ignore case when the option compare has bit 0 set
open directory d pattern "*.TXT" option ovcollectfiles as 1
print eod(1), "\n"
' expect: -1
close directory 1
option compare 1
open directory d pattern "*.TXT" option ovcollectfiles and ovsortbyname and ovsortascending as 1
call show(1)
' expect: bb.txt ccc.txt zz.txt 
deltree d
print fileexists(d), "\n"
' expect: 0
end
h:
  print error(), "\n"
  on error goto h
  resume next
