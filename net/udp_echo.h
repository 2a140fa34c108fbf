#pragma once

constexpr int datagramSize = 64;  // bytes taken by one receive; a longer datagram is cut

// Receives one datagram on socket, prints it as a line after its sender's address and
// sends the same bytes back to the sender, unless the sender's address cannot be answered
// or its source port is one whose service may answer every datagram (8000, these servers'
// own; echo 7, daytime 13, quote 17, chargen 19, time 37), which could start an echo loop.
// A failed receive, or an answer that fails otherwise or falls short, ends the process.
void echoDatagram(int socket);
