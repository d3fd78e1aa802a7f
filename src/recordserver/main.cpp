// telvo-record-server: the stand-in record server (see recordserver/recordserverapp.h).

#include "recordserver/recordserverapp.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // A save's buffers are megabytes each (the message, its record, the stored text), made and freed on
    // several threads at once. By default the allocator soon gives such memory back to the system and
    // takes fresh pages for the next save, a page fault for every 4 KiB, which under load cost a reader
    // more than its reading. Kept in the heap up to these sizes, the memory is used again; larger
    // buffers still come from the system and go back to it.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    return RunRecordServer(argc, argv);
}
