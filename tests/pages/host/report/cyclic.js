// A thrown value with no JSON form is told as its text.
var value = {name: "loop"};
value.self = value;
throw value;
