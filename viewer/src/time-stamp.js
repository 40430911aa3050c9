// Image addresses carry a time stamp of whole seconds (milliseconds since 1970
// with the millisecond part 0), so two updates within one second share an address.
export function newTimeStamp(now = Date.now()) {
  return Math.floor(now / 1000) * 1000;
}
