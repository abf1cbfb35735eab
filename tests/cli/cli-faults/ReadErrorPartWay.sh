# An input that fails part-way through reading, and an earlier result.
mkdir out && printf %s "$OLD" >out/mem.txt
