# A file system with no free inode: no new file may be made, though the
# earlier output is writable.
mkdir small && mount -t tmpfs -o nr_inodes=2 tmpfs small && printf %s "$OLD" >small/page.txt
