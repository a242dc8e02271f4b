#pragma once
// A field shaped by a picture: one input position per picture character.
// "!" takes any character and makes it a capital; every other picture
// character takes the character as typed. A list of allowed
// characters narrows what is taken; it is tested against the key as typed,
// before the capital is made, so "YyNn" takes both cases.
#include <string>

#include "toolkit/input_field.h"

namespace quelt::toolkit {

class PictureField : public InputField {
 public:
  // An empty `allowed` list takes whatever the picture takes.
  PictureField(int col, int row, const std::string& picture, std::string allowed, std::string text);
};

CharFilter PictureFilter(std::string picture, std::string allowed);

}  // namespace quelt::toolkit
