// The post pass: after a frame is written, paints its lens flares and blurs
// it by depth (depth of field) through TPICOP, and leaves the picture in
// the type that was asked for.
#pragma once

#include <cstddef>
#include <string>

// 1 on success or when there is nothing to do, 0 with the message. The
// frame's flare records go back to the record pool in every case.
int rnd_post_pass(char* message, size_t size);
// The work file a frame renders into when the post pass makes its picture:
// the first free name of the picture name with its last character replaced
// by 'A' to 'Z', made as an empty file of its own (the caller deletes it
// when it goes unused); empty when all are taken.
std::string rnd_post_work_name(const std::string& picture);

// The callbacks the pass gives TPICOP: the rendered picture as the source,
// the picture's name as the destination, the depth map.
int rnd_post_src_open(int* width, int* height);
int rnd_post_src_read(unsigned char* red, unsigned char* green, unsigned char* blue);
int rnd_post_src_close();
int rnd_post_dst_open();
int rnd_post_dst_write(const unsigned char* red, const unsigned char* green, const unsigned char* blue);
int rnd_post_dst_close();
int rnd_post_dpt_open(int* height, int* width);
int rnd_post_dpt_read(float* depths);
int rnd_post_dpt_close();
