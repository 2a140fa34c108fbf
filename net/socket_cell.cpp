/*
 * Carries a socket descriptor through a thread's single void* argument in a heap cell, which the
 * receiving side frees.
 */
#include "socket_cell.h"

void* newSocketCell(int socket)
{
    return new int(socket);
}

int takeSocket(void* cell)
{
    int* socketCell = static_cast<int*>(cell);
    int socket = *socketCell;
    // Each cell is taken once only: after this, the pointer refers to freed memory.
    delete socketCell;
    return socket;
}

bool startSocketThread(ThreadRoutine routine, int socket, long& threadID)
{
    void* socketCell = newSocketCell(socket);
    if (startThread(routine, socketCell, threadID))
        return true;
    takeSocket(socketCell);  // no thread will take it
    return false;
}
