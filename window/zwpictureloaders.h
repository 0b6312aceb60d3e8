#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/zustring.h"

class ZwPicture;

// The table of format loaders: bitmap, metafile, icon, tried in that
// order. Each takes a memory image (data, size) or else the name and the
// open file, and answers -1 with a new picture in *picture when it made
// one, else 0 with *picture NULL. A loader that only recognises its format
// in a file makes an empty picture, which LoadPicture then reads; the file
// position is restored by each.
using ZwPictureLoader = int16_t (*)(const uint8_t* data, uint64_t size, ZuString name,
                                    std::FILE* file, ZwPicture** picture);

int16_t LoadBitmapPicture(const uint8_t* data, uint64_t size, ZuString name, std::FILE* file,
                          ZwPicture** picture);
int16_t LoadMetafilePicture(const uint8_t* data, uint64_t size, ZuString name, std::FILE* file,
                            ZwPicture** picture);
int16_t LoadIconPicture(const uint8_t* data, uint64_t size, ZuString name, std::FILE* file,
                        ZwPicture** picture);

// Offers a memory image, or else the file at its position (named by
// name), to the loaders in turn and keeps the first picture that holds an
// image, held once; NULL, the file position restored, when none does.
ZwPicture* LoadPicture(const uint8_t* data, uint64_t size, const char* name, std::FILE* file);
// LoadPicture of a whole file.
ZwPicture* LoadPictureFile(const char* path);
