#pragma once
#include <cstdio>

// The descriptor calls behind the quiet streams, named differently on each system. Only the
// twins and the console's shared half use them.

int DescriptorOf(std::FILE* stream);
// A second descriptor of what fd leads to, or -1.
int CopyDescriptor(int fd);
// Makes fd lead where other leads.
bool PointDescriptor(int fd, int other);
// The null device, for writing, not inherited; or -1.
int OpenNullDevice();
