// telvo-record-server: the stand-in record server (see recordserver/recordserverapp.h).

#include "recordserver/recordserverapp.h"

int main(int argc, char **argv)
{
    return RunRecordServer(argc, argv);
}
