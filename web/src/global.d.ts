// Names the page adds to the window for its tests and measurements.
interface Window {
  torvo: any;
}
