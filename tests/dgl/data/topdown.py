import struct,sys
src,dst=sys.argv[1],sys.argv[2]
d=bytearray(open(src,'rb').read())
off,=struct.unpack_from('<I',d,10); w,h=struct.unpack_from('<ii',d,18); bpp,=struct.unpack_from('<H',d,28)
stride=(w*bpp//8+3)&~3
rows=[d[off+i*stride:off+(i+1)*stride] for i in range(h)]
d[off:off+h*stride]=b''.join(reversed(rows)); struct.pack_into('<i',d,22,-h)
open(dst,'wb').write(d)
