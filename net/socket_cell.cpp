#include "socket_cell.h"

void* newSocketCell(int socket)
{
    return new int(socket);
}

int takeSocket(void* cell)
{
    int* socketCell = static_cast<int*>(cell);
    int socket = *socketCell;
    delete socketCell;
    return socket;
}
