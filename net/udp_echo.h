#pragma once

constexpr int datagramSize = 64;  // bytes taken by one receive; a longer datagram is cut

// Receives one datagram on socket, prints it as a line after its sender's address and
// sends the same bytes back to the sender, unless the sender's address cannot be answered.
// A failed receive, or an answer that fails otherwise or falls short, ends the process.
void echoDatagram(int socket);
