# A 64 KB file system holding an earlier result, and an input whose text
# does not fit in it.
mkdir small && mount -t tmpfs -o size=64k tmpfs small && printf %s "$OLD" >small/page.txt &&
    head -c 200000 /dev/zero | tr '\0' x >page.htm
