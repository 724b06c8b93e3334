' Names in the file system: status functions, creating, copying, renaming and deleting,
' attributes, the working directory and the password hash.
d = "/tmp/ovdirs_names_" & system("true")
f = d & "/deep/er/file.txt"
mkdir d & "/deep/er"
print isdirectory(d & "/deep"), " ", isdirectory(d & "/deep/er/"), " ", isfile(d & "/deep"), "\n"
' expect: -1 -1 0
open f for output as 1
print #1, "hello"
close 1
print filelen(f), " ", fileexists(f), " ", isfile(f), " ", isdirectory(f), "\n"
' expect: 5 -1 -1 0
print filelen(d & "/none"), " ", fileexists(d & "/none"), " ", isdirectory(d & "/none"), "\n"
' expect: 0 0 0
print filelen(undef), " ", fileexists(undef), " ", filemodifytime(undef), "\n"
' expect: undef undef undef
' the copy creates the directories of its target
filecopy f, d & "/new/dir/copy.txt"
print filelen(d & "/new/dir/copy.txt"), "\n"
' expect: 5
' copying or renaming a missing file does nothing
filecopy d & "/none", d & "/never.txt"
name d & "/none", d & "/never.txt"
print fileexists(d & "/never.txt"), "\n"
' expect: 0
name d & "/new/dir/copy.txt", d & "/moved.txt"
print fileexists(d & "/new/dir/copy.txt"), " ", filelen(d & "/moved.txt"), "\n"
' expect: 0 5
' times
set file d & "/moved.txt" modifytime = 1000000000
set file d & "/moved.txt" accesstime = 1200000000
set file d & "/moved.txt" createtime = 5
print filemodifytime(d & "/moved.txt"), " ", fileaccesstime(d & "/moved.txt"), "\n"
' expect: 1000000000 1200000000
print filecreatetime(d & "/moved.txt") > 1200000000, " ", filemodifytime(d & "/none"), "\n"
' expect: -1 0
' the owner of files this run made is the same user; a missing file has none
print fileowner(f) = fileowner(d), " ", len(fileowner(f)) > 0, " ", fileowner(d & "/none"), "\n"
' expect: -1 -1 undef
' the hash keeps 12 characters
print crypt("secret", "ab"), " ", crypt("x", "a"), " ", len(crypt("anything", "ab")), "\n"
' expect: abNANd1rDfiN aA5IJ2mR51k6 12
print crypt(undef, "ab"), " ", crypt("x", undef), "\n"
' expect: undef undef
' the working directory
old = curdir()
chdir d & "/deep"
mkdir "here"
print isdirectory(d & "/deep/here"), " ", curdir() <> old, "\n"
' expect: -1 -1
chdir old
print curdir() = old, "\n"
' expect: -1
' deleting: a missing name is no error, a non-empty directory is one for delete
delete d & "/none"
delete d & "/moved.txt"
print fileexists(d & "/moved.txt"), "\n"
' expect: 0
on error goto h
delete d & "/deep"
' expect: 27
print isdirectory(d & "/deep"), "\n"
' expect: -1
delete d & "/deep/here"
print isdirectory(d & "/deep/here"), "\n"
' expect: 0
deltree d & "/deep"
print isdirectory(d & "/deep"), "\n"
' expect: 0
' more errors
open d & "/plain" for output as 1
close 1
mkdir d & "/plain"
' expect: 26
mkdir d & "/plain/below"
' expect: 26
chdir undef
' expect: 36
chdir "a" & chr(0) & "b"
' expect: 22
chdir d & "/none"
' expect: 37
set file d & "/plain" size = 3
' expect: 40
set file d & "/plain" modifytime = undef
' expect: 40
set file undef modifytime = 3
' expect: 44
set file "a" & chr(0) modifytime = 3
' expect: 22
set file d & "/plain" owner = "no_such_user_ovdirs"
' expect: 41
set file d & "/none" modifytime = 3
' expect: 46
set file d & "/none" accesstime = 3
' expect: 47
print fileowner("a" & chr(0)), "\n"
' expect: 22
deltree d
print fileexists(d), "\n"
' expect: 0
end
h:
  print error(), "\n"
  on error goto h
  resume next
