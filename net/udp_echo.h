#pragma once

constexpr int datagramSize = 64;  // bytes taken by one receive; a longer datagram is cut

// Receives one datagram on socket, prints it as a line after its sender's address and
// sends the same bytes back to the sender. A failed receive or a short answer ends the
// process.
void echoDatagram(int socket);
