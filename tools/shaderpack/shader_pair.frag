// The test pair's pixel shader: the vertex colour, times register 0's 1.0.
#ifdef GL_ES
precision mediump float;
#endif
uniform vec4 c[32];
varying vec4 colour;
void main() {
  gl_FragColor = clamp(colour * c[0].z, 0.0, 1.0);
}
