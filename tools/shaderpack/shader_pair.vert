// The test pair's vertex shader: the position through the view and projection matrices
// of the constant registers (each kept transposed, a column to a register), the vertex
// colour passed on.
#ifdef GL_ES
precision mediump float;
#endif
uniform vec4 c[256];
attribute vec3 position;
attribute vec4 color0;
varying vec4 colour;
void main() {
  vec4 p = vec4(position, 1.0);
  vec4 v = vec4(dot(p, c[6]), dot(p, c[7]), dot(p, c[8]), dot(p, c[9]));
  gl_Position = vec4(dot(v, c[2]), dot(v, c[3]), dot(v, c[4]), dot(v, c[5]));
  colour = color0;
}
